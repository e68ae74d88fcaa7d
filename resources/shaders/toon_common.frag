// Shared by the avatar fragment stages: inputs, the light and the banded (cartoon) shading.
precision mediump float;
in vec3 v_Normal;
in vec2 v_UV;
in vec4 v_Color;
in vec3 v_ViewDir;
uniform vec3 u_LightDir;
uniform vec4 _OutlineColor;
out vec4 o_Color;

// Two-sided: a back face shades with its flipped normal.
vec3 SurfaceNormal() { return normalize(gl_FrontFacing ? v_Normal : -v_Normal); }
// 1 in light, 0 in shadow: one hard band, the cartoon look.
float LightBand(vec3 n) { return dot(n, u_LightDir) > 0.1 ? 1.0 : 0.0; }
float Highlight(vec3 n, float power) {
    vec3 h = normalize(u_LightDir + normalize(v_ViewDir));
    return step(0.5, pow(max(dot(n, h), 0.0), power));
}
vec4 Surface();
