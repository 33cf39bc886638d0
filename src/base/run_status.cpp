#include "base/run_status.h"

int32_t read_status = 0;
int32_t read_warning_status = 0;
int32_t write_status = 0;
int32_t error_counter = 0;
int32_t warning_counter = 0;
