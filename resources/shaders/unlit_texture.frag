uniform sampler2D _MainTex;
uniform vec4 _Color;
vec4 Surface() { return vec4(texture(_MainTex, v_UV).rgb * _Color.rgb, 1.0); }
