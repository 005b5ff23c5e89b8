// The workspace's table of line measurements, "measurements.tsv": one row per measured line,
// tab-separated, after a header naming the columns.
#pragma once

#include <string>

#include "processing/line_measure.h"

inline constexpr char kMeasurementTableName[] = "measurements.tsv";
inline constexpr char kMeasurementTableHeader[] =
    "file\tslot\tstart_A\tend_A\tcentre_A\tew_A\tfwhm_A\tflux\tcontinuum\n";

// One row of the table, '\n' included: the spectrum's file (tabs and line breaks in it become
// spaces, so the row stays one row of nine columns), the slot as the panel numbers it (1 to 4)
// and the measurement. Numbers with a '.' decimal point whatever the locale.
std::string measurementRow(const std::string& file, int slotNumber, const LineMeasurement& line);

// Adds `row` at the end of the table at `path`, writing the header first when the file is new
// or empty. The whole table is written anew beside the old one and put in its place only when
// complete, so a failed write loses no earlier row. Refused, with the table untouched: a path
// that holds something other than a regular file, and a table that cannot be read (its rows
// would be lost). Returns false with one sentence in `whyNot` on any failure.
bool appendMeasurementRow(const std::string& path, const std::string& row, std::string& whyNot);
