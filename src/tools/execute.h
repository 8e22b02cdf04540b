// The command vector and the running of commands, external or built in.
#pragma once
#include <string>
#include <sys/types.h>

struct filename;
struct list;

extern const char** command;
extern int command_size;
extern int cmd_no;

extern const char* last_command;
extern int last_return;
extern pid_t running_pid;
extern filename* junk;
extern int delay_signal_handling;
extern const char* last_signaled_cmd;
extern int last_signal;
extern bool exec_error;

void cmd_string(const char* s);  // null ends the command
void cmd_filename(filename* files);
void cmd_list(list* words);
void cmd_delay_signal_handling();
void cmd_reset();  // discard a command part-way assembled
filename* execute(filename* input, filename* output);
void print_cmd(std::string& text);  // " word" for every word
void remove_junk();
// A run that fails leaves none of its outputs: removes every output proper
// (is_asked_output) that a command of the run wrote, unless -keep_errors.
void remove_made_outputs();
// Removes a file the driver made: a regular file only, never a named input.
void remove_made_file(const char* name);
void kill_stray();
