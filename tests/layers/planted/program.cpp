// Exits with 0 only when HighValue() returns 2.
int HighValue();
int main() { return HighValue() == 2 ? 0 : 1; }
