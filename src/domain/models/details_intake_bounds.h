#pragma once

#include "domain/models/series_details.h"
#include "domain/models/vod_details.h"

namespace nimbral {

// Cuts a details record's fields to the figures of outside_data_bounds.h as the record is built, whoever read
// them: texts to their length, the cast, backdrops and seasons to their counts, and overlong addresses to none.
// What went is added to the fields' `intakeCuts`.
void boundDetailsFields(VodDetails::Fields &fields);
void boundDetailsFields(SeriesDetails::Fields &fields);

} // namespace nimbral
