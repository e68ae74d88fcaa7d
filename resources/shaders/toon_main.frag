void main() {
#ifdef OUTLINE_PASS
    // Only the hull's far side makes the outline: faces of an open shell (a hair cap's inside) that face
    // the camera would otherwise paint the outline colour over what lies behind them.
    if (dot(normalize(v_Normal), normalize(v_ViewDir)) > 0.2) discard;
    o_Color = vec4(_OutlineColor.rgb, 1.0);
#else
    o_Color = Surface();
#endif
}
