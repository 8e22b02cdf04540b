// The program entry; the run itself lives in main.cpp.
int wyc_main(int argc, char** argv, char** envp);

int main(int argc, char** argv, char** envp) { return wyc_main(argc, argv, envp); }
