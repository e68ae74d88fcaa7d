uniform sampler2D _MainTex;
uniform vec4 _Color;
vec4 Surface() { return texture(_MainTex, v_UV) * _Color; }
