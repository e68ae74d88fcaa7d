// The system library; its subsystems join here.
namespace tavimo_system_anchor { int anchor = 0; }
