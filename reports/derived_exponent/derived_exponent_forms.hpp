// The report's values as data and as a figure, made from the parameter
// record and the sections' records (the same doubles the text printer
// reads).
//
//   report_data()    the JSON document of --json: every value the text
//                    report prints, unrounded (docs/data-and-figures.md)
//   report_figure()  the figure of --plot: the Hubble diagram with its
//                    residual panel and the constants' relative errors
#pragma once

#include "derived_exponent_records.hpp"
#include "report_json.hpp"
#include "svg_figure.hpp"

namespace derived_exponent {

report::Json report_data(const SupernovaFit& fit, const ConstantFits& constants);

figure::Figure report_figure(const SupernovaFit& fit, const ConstantFits& constants);

}  // namespace derived_exponent
