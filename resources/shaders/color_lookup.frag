// Image effect: a 3D colour lookup table stored as a strip (cell (r, g, b) at texel (b * N + r, g)),
// optionally over a picture cut into blocks; alpha untouched.
precision highp float;
in vec2 v_UV;
uniform sampler2D _MainTex;
uniform sampler2D _Lut;
uniform float _LutSize;
uniform float _Amount;
uniform float _Nearest;
uniform float _Blocks;
uniform vec2 u_TexelSize;
out vec4 o_Color;
vec3 Cell(ivec3 c, int n) { return texelFetch(_Lut, ivec2(c.b * n + c.r, c.g), 0).rgb; }
void main() {
    vec2 uv = v_UV;
    if (_Blocks > 0.0) {
        vec2 size = 1.0 / u_TexelSize;
        float block = max(size.x / _Blocks, 1.0);
        uv = (floor(uv * size / block) + 0.5) * block / size;
    }
    vec4 c = texture(_MainTex, uv);
    int n = int(_LutSize + 0.5);
    vec3 s = clamp(c.rgb, 0.0, 1.0) * float(n - 1);
    vec3 looked;
    if (_Nearest > 0.5) {
        looked = Cell(ivec3(floor(s + 0.5)), n);
    } else {
        ivec3 lo = ivec3(floor(s));
        ivec3 hi = min(lo + 1, ivec3(n - 1));
        vec3 f = s - vec3(lo);
        vec3 x00 = mix(Cell(ivec3(lo.r, lo.g, lo.b), n), Cell(ivec3(hi.r, lo.g, lo.b), n), f.r);
        vec3 x10 = mix(Cell(ivec3(lo.r, hi.g, lo.b), n), Cell(ivec3(hi.r, hi.g, lo.b), n), f.r);
        vec3 x01 = mix(Cell(ivec3(lo.r, lo.g, hi.b), n), Cell(ivec3(hi.r, lo.g, hi.b), n), f.r);
        vec3 x11 = mix(Cell(ivec3(lo.r, hi.g, hi.b), n), Cell(ivec3(hi.r, hi.g, hi.b), n), f.r);
        looked = mix(mix(x00, x10, f.g), mix(x01, x11, f.g), f.b);
    }
    o_Color = vec4(mix(c.rgb, looked, _Amount), c.a);
}
