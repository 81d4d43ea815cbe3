// The figure of several probes: each probe's panels, one under the other,
// with every model's curve at its fit to all probes together (each probe's
// nuisance at its best value).
#include "outputs.hpp"

#include "dn_probes/probe_outputs.hpp"

namespace hubble_fit {

namespace {

constexpr double panel_gap = 95.0;
constexpr double subtitle_room = 20.0;

// Each panel placed under the figure's last, from `top` on; the figure's
// height then ends below them.
void stack(figure::Figure& f, std::vector<figure::Panel>& panels, double top)
{
    for (figure::Panel& panel : panels) {
        if (!panel.subtitle.empty())
            top += subtitle_room;
        panel.top = top;
        top += panel.height + panel_gap + figure::legend_height_below(panel);
        f.panels.push_back(std::move(panel));
    }
    f.height = top - panel_gap + 80.0;
}

}  // namespace

figure::Figure figure_of(const dn_probes::Confrontation& result)
{
    const dn_probes::Likelihood& likelihood = result.likelihood;
    const auto& probes = likelihood.probes();
    const std::vector<dn_probes::ComparedModel>& rows =
        result.joint.empty() ? result.single[0] : result.joint;
    // The predictions under an assumption, beside the rows the JSON sets
    // them by, under the probes' panels.
    std::vector<figure::Panel> assumed;
    dn_probes::add_assumed_panels(result.assumed, rows, assumed);
    figure::Figure f;
    if (probes.size() == 1 && probes[0]->sole_figure(result, f)) {
        stack(f, assumed, f.height + panel_gap - 40.0);
        return f;
    }
    f.width = dn_probes::figures::figure_width;
    f.title = result.joint.empty() ? "Each model's fit to " + likelihood.keys()
                                   : "Each model's joint fit to " + likelihood.keys();
    std::vector<figure::Panel> panels;
    for (std::size_t p = 0; p < probes.size(); ++p)
        probes[p]->add_panels(rows, p, panels);
    panels.insert(panels.end(), assumed.begin(), assumed.end());
    stack(f, panels, 70.0);
    return f;
}

}  // namespace hubble_fit
