// Image effect: posterised colours, ink along edges and a dot screen in the mid tones; alpha untouched.
precision highp float;
in vec2 v_UV;
uniform sampler2D _MainTex;
uniform float _Levels;
uniform float _EdgeStrength;
uniform float _DotSize;
uniform float _Amount;
uniform vec2 u_TexelSize;
out vec4 o_Color;
float Luma(vec2 uv) { return dot(texture(_MainTex, uv).rgb, vec3(0.299, 0.587, 0.114)); }
void main() {
    vec4 c = texture(_MainTex, v_UV);
    vec3 poster = floor(c.rgb * (_Levels - 1.0) + 0.5) / (_Levels - 1.0);
    vec2 t = u_TexelSize;
    float gx = Luma(v_UV + vec2(t.x, 0.0)) - Luma(v_UV - vec2(t.x, 0.0));
    float gy = Luma(v_UV + vec2(0.0, t.y)) - Luma(v_UV - vec2(0.0, t.y));
    float ink = smoothstep(0.08, 0.25, length(vec2(gx, gy)) * _EdgeStrength);
    vec2 cell = fract(gl_FragCoord.xy / _DotSize) - 0.5;
    float l = dot(c.rgb, vec3(0.299, 0.587, 0.114));
    float dotRadius = 0.5 * (1.0 - l);
    float dotMask = step(length(cell), dotRadius) * step(0.15, l) * step(l, 0.85);
    vec3 comic = mix(poster, poster * 0.6, dotMask * 0.5);
    comic = mix(comic, vec3(0.05), ink);
    o_Color = vec4(mix(c.rgb, comic, _Amount), c.a);
}
