// The capture's transparency pass: pixels with next to no coverage become fully clear (0, 0, 0, 0), so the
// background colour never tints the edges of a sticker; covered pixels keep colour and alpha.
precision mediump float;
in vec2 v_UV;
uniform sampler2D _MainTex;
uniform float _Threshold;
out vec4 o_Color;
void main() {
    vec4 c = texture(_MainTex, v_UV);
    o_Color = c.a <= _Threshold ? vec4(0.0) : c;
}
