// The library file holds no program; run as one, it only says so.
extern "C" int _start()
{
    return 100;
}
