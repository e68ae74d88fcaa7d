uniform sampler2D _MainTex;
uniform vec4 _Color;
vec4 Surface() {
    vec4 c = texture(_MainTex, v_UV) * _Color;
    float h = Highlight(SurfaceNormal(), 24.0);
    return vec4(mix(c.rgb, vec3(1.0), h * 0.6), max(c.a, h * 0.6));
}
