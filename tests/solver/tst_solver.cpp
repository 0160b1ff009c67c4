// Does nothing and returns 0, so running it always succeeds.
int main() {}
