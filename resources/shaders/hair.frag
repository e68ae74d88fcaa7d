uniform sampler2D _MainTex;
uniform vec4 _Color;
uniform vec4 _HColor;
vec4 Surface() {
    vec3 n = SurfaceNormal();
    vec3 c = texture(_MainTex, v_UV).rgb * _Color.rgb;
    vec3 lit = mix(c * 0.7, c, LightBand(n));
    return vec4(lit + _HColor.rgb * 0.3 * Highlight(n, 32.0), 1.0);
}
