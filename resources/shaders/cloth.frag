uniform sampler2D _MainTex;
uniform vec4 _Color;
uniform vec4 _HColor;
uniform vec4 _SketchColor;
uniform vec4 _Tiling;
vec4 Surface() {
    vec3 n = SurfaceNormal();
    vec3 c = texture(_MainTex, v_UV * _Tiling.xy).rgb * _Color.rgb;
    vec3 lit = mix(c * 0.72, c, LightBand(n));
    lit = mix(lit, lit + _HColor.rgb * 0.25, Highlight(n, 16.0));
    return vec4(lit * _SketchColor.rgb, 1.0);
}
