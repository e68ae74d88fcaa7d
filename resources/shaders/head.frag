uniform sampler2D _MainTex;
uniform vec4 _Color;
uniform sampler2D _SkinShadow;
uniform sampler2D _Beard;
uniform vec4 _BeardColor;
uniform sampler2D _Mouth;
uniform vec4 _MouthColor;
vec4 Surface() {
    vec3 c = texture(_MainTex, v_UV).rgb * _Color.rgb;
    vec4 beard = texture(_Beard, v_UV) * _BeardColor;
    c = mix(c, beard.rgb, beard.a);
    vec4 mouth = texture(_Mouth, v_UV) * _MouthColor;
    c = mix(c, mouth.rgb, mouth.a);
    vec3 shadow = c * vec3(0.86, 0.7, 0.7) * texture(_SkinShadow, v_UV).rgb;
    return vec4(mix(shadow, c, LightBand(SurfaceNormal())), 1.0);
}
