-- The database of Varnola: ad sets and their ad objects.
-- Texts are stored as TEXT so that "050" or "12.500" keep their form.

CREATE TABLE ad_object_sets (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    name TEXT,
    ad_widths TEXT,
    folder_mask TEXT,
    max_height INTEGER,
    min_height INTEGER,
    name_mask TEXT,
    path TEXT,
    proscript_in_folder TEXT,
    proscript_out_folder TEXT,
    step_interval INTEGER,
    template_path TEXT,
    unit_type INTEGER,
    create_ad INTEGER,
    create_document INTEGER,
    use_folders INTEGER,
    converter_file_ending TEXT,
    editor_type TEXT,
    remove_file_ending INTEGER,
    converter INTEGER
);

CREATE TABLE ad_objects (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    ad_object_set_id INTEGER,
    object_type INTEGER,
    background_color TEXT,
    text_color TEXT,
    frame_color TEXT,
    background_color_shade REAL,
    frame_color_shade REAL,
    text_color_shade REAL,
    height TEXT,
    width TEXT,
    x_pos TEXT,
    y_pos TEXT,
    text_size REAL,
    frame_width REAL,
    leading REAL,
    track REAL,
    tagged_text INTEGER,
    text TEXT,
    text_bold INTEGER,
    text_font TEXT,
    text_italic INTEGER,
    h_justification INTEGER,
    v_justification INTEGER,
    runaround_type TEXT,
    text_outset TEXT,
    text_inset TEXT,
    multiple_text_insets INTEGER,
    relative_leading INTEGER
);

CREATE INDEX ad_objects_by_set ON ad_objects (ad_object_set_id);
