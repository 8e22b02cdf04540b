// STUB: to be replaced.
#include "tools/execute.h"
const char** command = nullptr;
int command_size = 0;
int cmd_no = 0;
const char* last_command = nullptr;
int last_return = 0;
pid_t running_pid = -1;
filename* junk = nullptr;
int delay_signal_handling = 0;
const char* last_signaled_cmd = nullptr;
int last_signal = 0;
bool exec_error = false;
void cmd_string(const char*) {}
void cmd_filename(filename*) {}
void cmd_list(list*) {}
void cmd_delay_signal_handling() {}
void cmd_reset() {}
filename* execute(filename*, filename* output) { return output; }
void print_cmd(std::string&) {}
void remove_junk() {}
void kill_stray() {}
