void main() {
#ifdef OUTLINE_PASS
    o_Color = vec4(_OutlineColor.rgb, 1.0);
#else
    o_Color = Surface();
#endif
}
