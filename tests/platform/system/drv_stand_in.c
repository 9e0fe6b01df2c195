/* A stand-in cash-register driver with two of its entry points, so that the
   probe can be seen binding what exists and leaving the rest empty. */
int Reg(void)
{
    return 1;
}

int Total(void)
{
    return 2;
}
