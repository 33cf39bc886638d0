// Reading a Parasolid transmit file (an XT part file) into the kernel
// session.
//
// The form of the file comes from its name. The text after the last '.' of
// the name's last component (its extension, with the dot) is searched for
// each of these texts, the text forms first:
//
//   form     texts searched for                        label in messages
//   text     .xmt_txt  .XMT_TXT  .x_t  .X_T            x_t
//   binary   .xmt_bin  .XMT_BIN  .x_b  .X_B            x_b
//
// An extension holding one of them (.x_tmp counts as text) is cut off: the
// kernel (GETMOD) gets the name without it and opens the file itself with
// the extension of the form in force. A name without such an extension is
// kept whole: when the name with ".x_t" appended is a file the form is
// text, else when the name with ".x_b" appended is one it is binary, else
// the kernel reads the name as given in the form in force.
//
// Kernel interface parameters: token 6 (transmit form) is 2 for a binary
// file and 1 for a text file during the read; token 8 (version check) is
// set to 0 for one more read when the kernel answers 936 (the file's
// version does not pass the check). Both are read first and put back after
// the read, so that one file's form never carries over to the next.
#ifndef KW_PARASOLID_PS_TRANSMIT_FILE_H
#define KW_PARASOLID_PS_TRANSMIT_FILE_H

// Reads the part that the transmit file file_name holds: 0 with *part set
// to its tag; -1 when the kernel could not read it (each failure logged at
// error level as "Error %d in read of Parasolid file %s.%s" with the code,
// the name given to the kernel and the form's label, then for codes 58,
// 970, 922 and 9001 a second line telling why), also for a null or empty
// name or a null part (logged, no kernel call). *part is written only on
// success.
int read_xt_file(const char* file_name, int* part);

#endif
