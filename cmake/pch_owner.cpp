// Compiled only to build the precompiled header that the engine targets share.
