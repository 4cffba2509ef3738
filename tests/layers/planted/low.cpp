int LowValue() { return 1; }

#ifdef PLANT
int HighValue();
// Nothing calls this, so a program linking the static archives never notices.
int LowCallingUp() { return HighValue() + 1; }
#endif
