// Mesh vertex stage shared by the avatar shaders: blend shapes, then GPU skinning, then the camera.
// With OUTLINE_PASS the vertex moves outwards along its screen-space normal by "_Outline" (a width that
// looks the same at every picture size: 0.66 is about 2 pixels at 512).
precision highp float;
precision highp int;
layout(location = 0) in vec3 a_Position;
layout(location = 1) in vec3 a_Normal;
layout(location = 2) in vec2 a_UV;
layout(location = 3) in vec4 a_Color;
layout(location = 4) in vec4 a_BoneIndex;
layout(location = 5) in vec4 a_BoneWeight;

uniform mat4 u_Model;
uniform mat4 u_View;
uniform mat4 u_Proj;
uniform int u_Skinned;
uniform highp sampler2D u_Bones;   // 4 texels (columns) per bone matrix
uniform int u_ShapeCount;
uniform int u_ShapeIndex[8];
uniform float u_ShapeWeight[8];
uniform highp sampler2D u_Shapes;  // per shape and vertex: position delta, normal delta
uniform int u_VertexCount;
uniform vec2 u_ViewportSize;
uniform float _Outline;

out vec3 v_Normal;
out vec2 v_UV;
out vec4 v_Color;
out vec3 v_ViewDir;

mat4 Bone(int i) {
    int n = textureSize(u_Bones, 0).y;
    i = clamp(i, 0, n - 1);
    return mat4(texelFetch(u_Bones, ivec2(0, i), 0), texelFetch(u_Bones, ivec2(1, i), 0),
                texelFetch(u_Bones, ivec2(2, i), 0), texelFetch(u_Bones, ivec2(3, i), 0));
}

vec3 ShapeDelta(int texel) { return texelFetch(u_Shapes, ivec2(texel % 2048, texel / 2048), 0).xyz; }

void main() {
    vec3 pos = a_Position;
    vec3 nrm = a_Normal;
    for (int k = 0; k < 8; ++k) {
        if (k >= u_ShapeCount) break;
        int t = (u_ShapeIndex[k] * u_VertexCount + gl_VertexID) * 2;
        pos += ShapeDelta(t) * u_ShapeWeight[k];
        nrm += ShapeDelta(t + 1) * u_ShapeWeight[k];
    }
    mat4 skin = mat4(1.0);
    if (u_Skinned == 1) {
        skin = Bone(int(a_BoneIndex.x)) * a_BoneWeight.x + Bone(int(a_BoneIndex.y)) * a_BoneWeight.y +
               Bone(int(a_BoneIndex.z)) * a_BoneWeight.z + Bone(int(a_BoneIndex.w)) * a_BoneWeight.w;
    }
    mat4 toWorld = u_Model * skin;
    vec4 world = toWorld * vec4(pos, 1.0);
    vec3 worldNormal = mat3(toWorld) * nrm;
    worldNormal = length(worldNormal) > 1e-8 ? normalize(worldNormal) : vec3(0.0, 0.0, 1.0);
    vec3 cameraPos = -transpose(mat3(u_View)) * u_View[3].xyz;
    v_Normal = worldNormal;
    v_UV = a_UV;
    v_Color = a_Color;
    v_ViewDir = normalize(cameraPos - world.xyz);
    vec4 clip = u_Proj * (u_View * world);
#ifdef OUTLINE_PASS
    vec2 dir = (u_Proj * vec4(mat3(u_View) * worldNormal, 0.0)).xy;
    if (length(dir) > 1e-6) {
        dir = normalize(dir);
        float aspect = u_ViewportSize.x > 0.0 ? u_ViewportSize.y / u_ViewportSize.x : 1.0;
        clip.xy += dir * vec2(aspect, 1.0) * (_Outline * 0.012) * clip.w;
    }
    // Just behind the surface itself, so the hull never covers the faces it outlines.
    clip.z += 0.002 * clip.w;
#endif
    gl_Position = clip;
}
