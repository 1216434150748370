// The UI's per-frame costs at the size of the game's screens: hit testing (the joystick asks once
// per press, the event system once per press and release) and drawing every widget.
#include "bench/wall_clock.h"
#include "platform/core/scene.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_draw.h"
#include "platform/ui/ui_event_system.h"
#include "platform/ui/ui_rect.h"

#include <benchmark/benchmark.h>
#include <imgui.h>

namespace
{

using namespace platform;

/// A HUD and nine panels of rows: `panels` x 8 rows x (image, text, fill, button image) widgets.
void BuildScreens(Scene& scene, int panels)
{
    // One canvas holds all panels. A panel makes 17 widgets: its own image, then 8 rows with an
    // image and a label each. The benchmarks below repeat that 17, so a change to the rows must be
    // carried there.
    auto& canvas = scene.CreateObject("Canvas");
    canvas.AddComponent<Canvas>();
    for (int p = 0; p < panels; ++p)
    {
        auto& panel = scene.CreateObject("Panel", &canvas.GetTransform());
        panel.AddComponent<UiRect>().SizeDelta = {900, 1400};
        panel.AddComponent<Image>();
        for (int r = 0; r < 8; ++r)
        {
            auto& row = scene.CreateObject("Row", &panel.GetTransform());
            auto& rect = row.AddComponent<UiRect>();
            // Rows step down by 160 for a height of 140, leaving gaps of 20: row 0 is at 600 and
            // row 7 at -520.
            rect.AnchoredPosition = {0, 600.0f - 160.0f * static_cast<float>(r)};
            rect.SizeDelta = {800, 140};
            row.AddComponent<Image>().Shape = ImageShape::RoundedRect;
            auto& label = scene.CreateObject("Label", &row.GetTransform());
            label.AddComponent<UiRect>().SizeDelta = {400, 60};
            label.AddComponent<Text>().Value = "Level 3";
        }
    }
}

void BM_RaycastMissingEverything(benchmark::State& state)
{
    Scene scene;
    BuildScreens(scene, static_cast<int>(state.range(0)));
    tidewood::bench::WallClock clock;
    // Nothing checks that the point (2, 2) hits no widget, so a layout change that puts one there
    // alters what is measured.
    for (auto _ : state)
        benchmark::DoNotOptimize(UiEventSystem::Raycast(scene, {2, 2}));
    clock.Report(state, 17.0 * static_cast<double>(state.range(0)));
    // The total over the whole run, hence the factor of iterations; with 9 panels each iteration
    // counts 153 widgets.
    state.SetItemsProcessed(state.iterations() * state.range(0) * 17);
}
BENCHMARK(BM_RaycastMissingEverything)->Arg(1)->Arg(9)->UseRealTime();

void BM_DrawUi(benchmark::State& state)
{
    Scene scene;
    BuildScreens(scene, static_cast<int>(state.range(0)));
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    // A null name stops ImGui from reading or writing its settings file.
    io.IniFilename = nullptr;
    io.DisplaySize = ImVec2(540, 960);
    io.DeltaTime = 1.0f / 60.0f;
    (void)LoadUiFonts(io);
    unsigned char* pixels = nullptr;
    int w = 0, h = 0;
    // Builds the font atlas, which must exist before the first NewFrame and after the fonts are
    // loaded. The pixels go unused because no GPU backend is attached.
    io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
    tidewood::bench::WallClock clock;
    for (auto _ : state)
    {
        // The time includes ImGui's own frame start and its building of draw lists, but no drawing
        // on a GPU.
        ImGui::NewFrame();
        DrawUi(scene, {540, 960});
        ImGui::Render();
    }
    clock.Report(state, 17.0 * static_cast<double>(state.range(0)));
    state.SetItemsProcessed(state.iterations() * state.range(0) * 17);
    // Each run creates its own context, so this one must go before the next panel count starts.
    ImGui::DestroyContext();
}
BENCHMARK(BM_DrawUi)->Arg(1)->Arg(9)->UseRealTime();

} // namespace
