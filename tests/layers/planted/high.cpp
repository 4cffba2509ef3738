// Builds HighValue() on the lower layer by adding one.
int LowValue();
int HighValue() { return LowValue() + 1; }
