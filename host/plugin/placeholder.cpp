int placeholder_plugin = 0;
