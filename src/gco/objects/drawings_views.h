// Drawings, views, 3D views and axis systems: where and how model geometry is
// looked at.
//
// A drawing (type 14) is a sheet with its size, scale and the views on it; a
// view (type 15) is one 2D projection of the model onto a drawing, with its
// clipping box, model-to-drawing matrix, layer and entity masks and hidden-line
// settings; a 3D view (type 46) is a saved camera; an axis system (espace,
// type 16) is a named local coordinate system. The draft reader creates
// drawings and views, the axis reader axis systems; 3D views are only made by
// copying. Entities in a drawing or view name it through their header's realm
// and realm_id. View ids of a drawing and the drawing id of a view are GCO ids
// that the block copy rewrites; the copy functions here copy them unchanged.
//
// Masks are arrays of unsigned 16-bit words, (bits + 15) / 16 of them. A view's
// layer mask count may be negative: the count is kept as given and its magnitude
// decides the number of words.
//
// Creation codes (arguments after the code, passed through "..."; every
// "double" must really be a double, every "int" an int, characters as int):
//
// create_drawing
//   -1    defaults: name "GCODRAWING", number 0, units 1.0, sheet (0,0) to
//         (118.9,84.1), scale 1.0, no views, 256-bit layer and entity masks with
//         every bit set, both dates the current time.
//   0     everything 0 or absent.
//   1000  (const char* name, int number, double units, double min_x, double min_y,
//          double max_x, double max_y, double scale, int view_count,
//          const int32_t* view_ids, int layer_mask_count, const uint16_t* layer_mask,
//          int entity_mask_count, const uint16_t* entity_mask, int creation_date,
//          int last_modification_date)
//         A mask count of 0 or less stores count 0 and no mask; a positive count
//         copies count / 16 words (a partial last word is kept zero). A view
//         count of 0 or less stores no view ids. A positive count with a null
//         array reports gco_error 7 and gives null.
// create_view
//   -1    defaults: name "GCOVIEW", box (0,0) to (84.1,118.9), zmin -10000,
//         zmax 10000, scale (1,1), identity matrix, 256-bit masks all set,
//         no parms, view_type 0, parent_view -1, section_line -1.
//   0     like -1 without name, box, depth range, scale or masks (counts 0);
//         the matrix is still the identity.
//   1600  (const char* name, int number, int drawing_id, double min_x, double min_y,
//          double max_x, double max_y, double zmin, double zmax, double scale_x,
//          double scale_y, double origin_x, double origin_y,
//          const double* model_to_draw /* 9 values, row by row */,
//          int layer_mask_count, const uint16_t* layer_mask,
//          int entity_mask_count, const uint16_t* entity_mask)
//         draw data 0, parms with every integer -1 and both widths 0.0.
//   1601  as 1600, then (int draw_data, double draw_angle, double draw_tr_x,
//          double draw_tr_y).
//   1602  as 1601, then the thirteen parms values in record order (int, int,
//          int, int, double, int, int, int, int, double, int, int, int), then
//          (int view_type, int parent_view, int section_line).
//         A null matrix, or a mask count with words but a null mask, reports
//         gco_error 7 and gives null.
// create_view_3d
//   0, -1 name "", origin 0, xvec (1,0,0), yvec (0,1,0), autofit 1, scale 1,
//         zclip 0, zmin = zmax = 0, perspective 0, pdist 1000, window all -1000.
//   3401  (const char* name, const double* origin, const double* xvec,
//          const double* yvec) /* three doubles each */; the rest as for 0.
//   3402  as 3401, then (int autofit; double scale only when autofit is 0;
//          int zclip; double zmin, double zmax only when zclip is 1;
//          int perspective; double pdist only when perspective is 1;
//          double xmin, double xmax, double ymin, double ymax). Fields that are
//          not given keep the values of code 0.
//   3403  as 3401, then (int autofit, double scale, int zclip, double zmin,
//          double zmax, int perspective, double pdist, double xmin, double xmax,
//          double ymin, double ymax).
//         A null name or vector pointer reports gco_error 7 and gives null.
// create_espace
//   -1    name "GCOESPACE", offset 0, scale (1,1,1), identity mapping.
//   0     no name, offset 0, scale 0, identity mapping.
//   1800  (const char* name, double offset_x, double offset_y, double offset_z,
//          double scale_x, double scale_y, double scale_z,
//          const double* mapping /* 9 values, row by row */). A null mapping
//         reports gco_error 7 and gives null.
// Every create function: an unknown code reports gco_error 2 and returns the
// object with only its type code set; no memory reports gco_error 6 and gives null.
#ifndef KW_GCO_OBJECTS_DRAWINGS_VIEWS_H
#define KW_GCO_OBJECTS_DRAWINGS_VIEWS_H

#include <cstdint>

struct drawing_point2 {
    double x;   // x coordinate, drawing units
    double y;   // y coordinate, drawing units
};

struct drawing_extents {
    drawing_point2 min_extent;   // lower left corner of the box
    drawing_point2 max_extent;   // upper right corner of the box
};

struct gco_drawing {
    int32_t type;                      // GCO type code, 14
    char* name;                        // owned drawing name; null in an empty drawing
    int32_t number;                    // drawing number (realm_id of the entities in it)
    double units;                      // model unit in millimetres
    drawing_extents extents;           // sheet box
    double scale;                      // drawing scale
    int32_t view_count;                // number of views
    int32_t* view_ids;                 // owned GCO ids of the views, view_count of them; null when view_count <= 0
    int32_t layer_mask_count;          // bits in the layer mask (256 by default); 0 when there is no mask
    uint16_t* layer_mask;              // owned, (layer_mask_count + 15) / 16 words; null when the count is 0
    int32_t entity_mask_count;         // bits in the entity mask (256 by default); 0 when there is no mask
    uint16_t* entity_mask;             // owned, (entity_mask_count + 15) / 16 words; null when the count is 0
    int32_t creation_date;             // seconds since 1 January 1970
    int32_t last_modification_date;    // seconds since 1 January 1970
};

// Hidden-line settings of a view; -1 means unset for every integer, 0.0 for the widths.
struct view_parms {
    int32_t hidden_line;           // 0 display hidden lines, 1 remove, 2 undefined
    int32_t hidden_line_colour;    // colour value (packed RGB after the colour pass)
    int32_t hidden_line_font;      // line style: 0 undefined, 1 solid, 2 dashed, 3 phantom, 4 centre line, 5 dotted, 6 long dashed, 7 dotted dashed, 8 break
    int32_t hidden_line_density;   // line weight: 0 Specified, 1 Normal, 2 Heavy, 3 Thin, 4 undefined
    double hidden_line_width;      // line width
    int32_t smooth_edges;          // 0 remove smooth edges, 1 display, 2 undefined
    int32_t smooth_edge_colour;    // colour value
    int32_t smooth_edge_font;      // line style as hidden_line_font
    int32_t smooth_edge_density;   // line weight as hidden_line_density
    double smooth_edge_width;      // line width
    int32_t silhouettes;           // 0 remove silhouettes, 1 display, 2 undefined
    int32_t section_background;    // 0 remove background, 1 display, 2 undefined
    int32_t section_xhatch;        // 0 remove cross_hatch, 1 display
};

struct gco_view {
    int32_t type;                  // GCO type code, 15
    char* name;                    // owned view name; null in an empty view
    int32_t number;                // view number (realm_id of the entities in it)
    int32_t drawing_id;            // GCO id of the drawing that holds the view
    drawing_extents extents;       // view box
    double zmin;                   // depth clipping range, lower end
    double zmax;                   // depth clipping range, upper end
    drawing_point2 scale;          // scale along x and y
    drawing_point2 model_origin;   // model origin of the view
    double model_to_draw[3][3];    // model-to-drawing matrix, row by row
    int32_t layer_mask_count;      // bits in the layer mask; may be negative (the magnitude counts)
    uint16_t* layer_mask;          // owned, (|count| + 15) / 16 words; null when the count is 0
    int32_t entity_mask_count;     // bits in the entity mask; kept as given
    uint16_t* entity_mask;         // owned, (count + 15) / 16 words; null when the count is 0 or less
    int32_t draw_data;             // 1 when draw_angle and draw_tr place the view on its drawing, else 0
    double draw_angle;             // rotation of the view on the drawing
    double draw_tr[2];             // translation of the view on the drawing
    view_parms* parms;             // owned hidden-line settings; null in default and empty views
    int32_t view_type;             // 0 normal, 1 section, 2 detail
    int32_t parent_view;           // parent view reference, -1 for none
    int32_t section_line;          // section line reference, -1 for none
};

struct gco_view_3d {
    int32_t type;         // GCO type code, 46
    char* name;           // owned view name ("" by default)
    double origin[3];     // camera origin
    double xvec[3];       // view x axis
    double yvec[3];       // view y axis
    int32_t autofit;      // 1 when the view fits the model, 0 when scale holds
    double scale;         // view scale
    int32_t zclip;        // 1 when zmin and zmax clip in depth
    double zmin;          // depth clipping range, lower end
    double zmax;          // depth clipping range, upper end
    int32_t perspective;  // 1 for a perspective view (pdist holds)
    double pdist;         // perspective distance
    double xmin;          // view window, left
    double xmax;          // view window, right
    double ymin;          // view window, bottom
    double ymax;          // view window, top
};

struct gco_espace {
    int32_t type;            // GCO type code, 16
    char* name;              // owned axis system name; null in an empty one
    double offset[3];        // origin of the axis system
    double scale[3];         // scale along x, y and z
    double mapping[3][3];    // axis directions, row by row
};

gco_drawing* create_drawing(int code, ...);
gco_view* create_view(int code, ...);
gco_view_3d* create_view_3d(int code, ...);
gco_espace* create_espace(int code, ...);

// Deep copies. A holder that is null, empty or holds an object of another type
// reports gco_error 1 with the function's name and gives null. A source without
// a name gives an empty object (code 0).
gco_drawing* copy_drawing(gco_drawing** holder);
gco_view* copy_view(gco_view** holder);
gco_view_3d* copy_view_3d(gco_view_3d** holder);
gco_espace* copy_espace(gco_espace** holder);

// Free the object with everything it owns and set the holder to null. A null or
// empty holder reports gco_error 1 and changes nothing; a drawing or view whose
// type code does not match is left in place without a report, an axis system
// with a wrong type code is left in place with gco_error 1.
void free_drawing(gco_drawing** holder);
void free_view(gco_view** holder);
void free_espace(gco_espace** holder);

// Frees an object whose only owned part is its text: a 3D view (type 46, its
// name) or an expression (type 42, its text); sets the holder to null. An empty
// holder changes nothing; another type code reports gco_error 1 with
// "free_named_record" and is left in place.
void free_named_record(void** holder);

// Dumps through log_info; a null object writes nothing.
void print_drawing(const gco_drawing* drawing);
void print_view(const gco_view* view);
void print_view_3d(const gco_view_3d* view);
void print_espace(const gco_espace* espace);

// Sets hidden_line_colour and smooth_edge_colour of the view's parms to colour
// (packed RGB: red * 65536 + green * 256 + blue). 0, or -1 for a null view or a
// view without parms (nothing changes).
int set_view_colour(gco_view* view, int colour);

#endif
