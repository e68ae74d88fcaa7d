// Image effect: a band of `_OutlineColor` about `_Width` pixels wide around everything with coverage,
// drawn under the picture, so a figure on a transparent background gets a sticker edge.
precision highp float;
in vec2 v_UV;
uniform sampler2D _MainTex;
uniform vec2 u_TexelSize;
uniform float _Width;
uniform vec4 _OutlineColor;
out vec4 o_Color;
void main() {
    vec4 src = texture(_MainTex, v_UV);
    float cover = 0.0;
    for (int ring = 1; ring <= 2; ++ring) {
        float r = _Width * float(ring) * 0.5;
        for (int k = 0; k < 16; ++k) {
            float a = float(k) * 0.39269908;
            cover = max(cover, texture(_MainTex, v_UV + vec2(cos(a), sin(a)) * r * u_TexelSize).a);
        }
    }
    float oa = _OutlineColor.a * cover;
    float outA = src.a + oa * (1.0 - src.a);
    vec3 rgb = outA > 0.0 ? (src.rgb * src.a + _OutlineColor.rgb * oa * (1.0 - src.a)) / outA : vec3(0.0);
    o_Color = vec4(rgb, outA);
}
