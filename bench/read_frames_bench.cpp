// Reads every frame of a video through the reader (filled in by the frame-reader benchmark).
int main() { return 0; }
