uniform sampler2D _MainTex;
uniform vec4 _Color;
uniform sampler2D _SkinShadow;
vec4 Surface() {
    vec3 c = texture(_MainTex, v_UV).rgb * _Color.rgb;
    vec3 shadow = c * vec3(0.86, 0.7, 0.7) * texture(_SkinShadow, v_UV).rgb;
    return vec4(mix(shadow, c, LightBand(SurfaceNormal())), 1.0);
}
