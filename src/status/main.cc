// Entry of the status program (filled in by the driver).
int main() { return 0; }
