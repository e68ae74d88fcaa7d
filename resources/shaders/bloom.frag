// Image effect: what is brighter than the threshold, blurred over a radius and added; alpha untouched.
precision highp float;
in vec2 v_UV;
uniform sampler2D _MainTex;
uniform float _Threshold;
uniform float _Intensity;
uniform float _Radius;
uniform vec2 u_TexelSize;
out vec4 o_Color;
vec3 Bright(vec2 uv) {
    vec3 c = texture(_MainTex, uv).rgb;
    float l = dot(c, vec3(0.299, 0.587, 0.114));
    return c * smoothstep(_Threshold, min(_Threshold + 0.25, 1.0), l);
}
void main() {
    vec4 c = texture(_MainTex, v_UV);
    vec3 sum = Bright(v_UV);
    float weight = 1.0;
    for (int ring = 1; ring <= 3; ++ring) {
        float r = _Radius * float(ring) / 3.0;
        float w = exp(-float(ring * ring) / 4.5);
        for (int k = 0; k < 12; ++k) {
            float a = 6.2831853 * (float(k) + 0.5 * float(ring)) / 12.0;
            sum += Bright(v_UV + vec2(cos(a), sin(a)) * r * u_TexelSize) * w;
            weight += w;
        }
    }
    o_Color = vec4(clamp(c.rgb + sum / weight * _Intensity, 0.0, 1.0), c.a);
}
