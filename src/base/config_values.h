// Configuration values for the subsystems below the front end. The front end
// owns the configuration file reader; it installs its block reader here at the
// start of every run, so that a writer that needs a configuration block (the
// attribute filter of the JT property writer, for one) can read it without
// depending on the front end.
#ifndef KW_BASE_CONFIG_VALUES_H
#define KW_BASE_CONFIG_VALUES_H

struct StringList;

// Reads every value of key in the block block_name of the configuration file
// at path into result (see read_config_block_value of the front end).
typedef void (*ConfigBlockReader)(const char* path, const char* block_name, const char* key, StringList* result);

// Installs the reader (null removes it).
void install_config_block_reader(ConfigBlockReader reader);

// The values of key in block block_name of the file at path, through the
// installed reader. Without a reader, or for a null path, nothing is read and
// result is unchanged.
void read_config_values(const char* path, const char* block_name, const char* key, StringList* result);

#endif
