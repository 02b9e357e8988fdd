// The source that the precompiled test headers are compiled with.
