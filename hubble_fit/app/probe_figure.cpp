// The figure of several probes: each probe's panels, one under the other,
// with every model's curve at its fit to all probes together (each probe's
// nuisance at its best value).
#include "outputs.hpp"

#include "dn_probes/probe_outputs.hpp"

namespace hubble_fit {

namespace {

constexpr double panel_gap = 95.0;

}  // namespace

figure::Figure figure_of(const dn_probes::Confrontation& result)
{
    const dn_probes::Likelihood& likelihood = result.likelihood;
    const auto& probes = likelihood.probes();
    figure::Figure f;
    if (probes.size() == 1 && probes[0]->sole_figure(result, f))
        return f;
    const std::vector<dn_probes::ComparedModel>& rows =
        result.joint.empty() ? result.single[0] : result.joint;
    f.width = dn_probes::figures::figure_width;
    f.title = result.joint.empty() ? "Each model's fit to " + likelihood.keys()
                                   : "Each model's joint fit to " + likelihood.keys();
    double top = 70.0;
    for (std::size_t p = 0; p < probes.size(); ++p) {
        std::vector<figure::Panel> panels;
        probes[p]->add_panels(rows, p, panels);
        for (figure::Panel& panel : panels) {
            panel.top = top;
            top += panel.height + panel_gap + figure::legend_height_below(panel);
            f.panels.push_back(std::move(panel));
        }
    }
    f.height = top - panel_gap + 80.0;
    return f;
}

}  // namespace hubble_fit
