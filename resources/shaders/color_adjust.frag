// Image effect: brightness, contrast, saturation and a tint; alpha untouched.
precision mediump float;
in vec2 v_UV;
uniform sampler2D _MainTex;
uniform float _Brightness;
uniform float _Contrast;
uniform float _Saturation;
uniform vec4 _Tint;
out vec4 o_Color;
void main() {
    vec4 c = texture(_MainTex, v_UV);
    vec3 rgb = c.rgb * _Brightness;
    rgb = (rgb - 0.5) * _Contrast + 0.5;
    float grey = dot(rgb, vec3(0.299, 0.587, 0.114));
    rgb = mix(vec3(grey), rgb, _Saturation) * _Tint.rgb;
    o_Color = vec4(clamp(rgb, 0.0, 1.0), c.a);
}
