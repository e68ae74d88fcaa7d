uniform vec4 _Color;
vec4 Surface() { return vec4(_Color.rgb, 1.0); }
