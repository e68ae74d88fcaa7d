uniform sampler2D _MainTex;
uniform vec4 _Color;
uniform sampler2D _EyeMakeup;
vec4 Surface() {
    vec3 c = texture(_MainTex, v_UV).rgb * _Color.rgb;
    vec4 makeup = texture(_EyeMakeup, v_UV);
    c = mix(c, makeup.rgb, makeup.a);
    return vec4(mix(c * 0.9, c, LightBand(SurfaceNormal())), 1.0);
}
