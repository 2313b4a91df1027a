/* A DLL with nothing in it but what the version tests put into its resources. */
__declspec(dllexport) int QlnupdTestDllMarker(void) { return 1; }
