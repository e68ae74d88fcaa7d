uniform sampler2D _MainTex;
uniform vec4 _Color;
uniform vec4 _UVRect;  // x, y, width, height of the texture area shown on the quad
vec4 Surface() { return texture(_MainTex, _UVRect.xy + v_UV * _UVRect.zw) * _Color; }
