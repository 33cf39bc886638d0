// The CADID map file: with create_cadid, a comma-separated text file beside
// the JT file that pairs every leaf occurrence of the assembly with its JT
// node reference (the CADID) and the chain of CATIA occurrence names from
// the top of the assembly down to it.
//
//   CADID,catiaOccurrenceName
//   R.asm;1;0;A.asm;4;7;P.part;9;12:,"ENGINE,BLOCK,PISTON"
//   ...
//
// The occurrence names are the text values of the attribute cadid_attr
// (default "TAG") of the design and of the dittos; a node reference name is
// "<node name><.asm|.part>;<toolkit number>;<node id>" (the id 0 when the
// node has none; an instance takes the extension of the node it stands for).
// The file is "<JT output directory>/<cadid_fname>" (default "CADID.map"),
// "./" standing for an output without directory.
//
// The header line is written once per process: the first write of the
// process empties the file, every later write (of this run or a later one)
// appends, and the file is opened and closed around each write. Any failure
// (a chain that would reach 1024 characters, a file that does not open, an
// occurrence without the attribute) is a counted warning and switches
// create_cadid off for the rest of the run; a missing attribute also leaves
// the lines
//
//   WARNING!! Incomplete Data
//   One or more '<attribute>' attributes are missing from the assembly
//
// at the end of the file.
#ifndef KW_JT_CADID_MAP_H
#define KW_JT_CADID_MAP_H

#include <string>

class JtkHierarchy;
struct gco_block;

// Chains hold fewer than this many characters.
constexpr size_t CADID_CHAIN_LIMIT = 1024;

// The CADID map step of entity id (the design or a ditto) on node (may be
// null). Mode 0 extends both chains in place by the entity's occurrence name
// and the node's reference name (before the members of a detail are
// written); mode 1 writes the row of a leaf occurrence, or for a ditto of a
// detail with ditto members one row per member ditto (the chains stay as
// they are). Returns 0.
int write_cadid_map(gco_block* block, int id, std::string* occurrence_chain, std::string* cadid_chain, int mode,
                    JtkHierarchy* node);

// The reference name of a node into *name: 1, or 0 (*name untouched) for a
// node that is neither an assembly, a part nor an instance of one.
int CadidName(JtkHierarchy* node, std::string* name);

// The path of the map file for the run's JT output path.
std::string cadid_map_path(const std::string& jt_output_path);

// Forgets that the header was written, as at the start of a process (tests).
void reset_cadid_map_header();

#endif
