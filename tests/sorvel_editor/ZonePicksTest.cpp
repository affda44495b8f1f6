// The zone strip's table of picks against the key map's own search, key by key, over maps whose
// shapes make the search's rules matter, and across map changes.
#include "sorvel_editor/ZonePicks.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{
struct Root
{
    int note, velLo, velHi;
};

// Makes one sample for each root, in the given order, and indexes the map after the last. An empty
// list gives an indexed map with no samples.
std::shared_ptr<sg::KeyMap> mapOf(const std::vector<Root>& roots)
{
    auto map = std::make_shared<sg::KeyMap>();
    for (const auto& r : roots)
    {
        auto s = std::make_shared<sg::Sample>();
        s->note = r.note;
        s->velLo = r.velLo;
        s->velHi = r.velHi;
        map->samples.push_back(s);
    }
    map->index();
    return map;
}

std::shared_ptr<sg::KeyMap> thousandLayers()
{
    std::vector<Root> roots;
    // 37 and 88 share no factor, so each run of 88 samples visits every note from 21 to 108 once.
    // k / 88 is the layer: velocities 1 to 10, then 11 to 20, up to 111 to 120 in the last,
    // partial run.
    for (int k = 0; k < 1024; ++k)
        roots.push_back({ 21 + (k * 37) % 88, 1 + (k / 88) * 10, std::min(127, 10 + (k / 88) * 10) });
    return mapOf(roots);
}

// Compares the sample pointers themselves, so an equal-looking sample from elsewhere in the map
// fails. The search is always asked at velocity 100.
void expectSameAsSearch(qzui::ZonePicks& picks, const sg::KeyMap& map, int changes, int spread, const char* what)
{
    const auto& table = picks.lookup(&map, changes, spread);
    for (int k = 0; k < qzui::ZonePicks::keyCount; ++k)
    {
        const int note = qzui::ZonePicks::firstNote + k;
        EXPECT_EQ(table[(size_t) k], map.pick(note, 100, 0, 0, spread)) << what << ", spread " << spread << ", note " << note;
    }
}
} // namespace

TEST(ZonePicks, EveryKeyPlaysWhatTheMapsSearchPicks)
{
    // The shapes are built around velocity 100: the layers of note 72 leave it in the gap between
    // 90 and 110, while all three overlapping layers of note 48 hold it. Roots 58 and 62 are both
    // two keys from 60.
    const struct
    {
        const char* what;
        std::shared_ptr<sg::KeyMap> map;
    } cases[] {
        { "empty", mapOf({}) },
        { "one sample", mapOf({ { 60, 1, 127 } }) },
        { "one sample below the keys", mapOf({ { 5, 1, 127 } }) },
        { "gaps", mapOf({ { 30, 1, 127 }, { 61, 1, 127 }, { 100, 1, 127 } }) },
        { "equal distances either side", mapOf({ { 58, 1, 127 }, { 62, 1, 127 } }) },
        { "velocity layers", mapOf({ { 60, 1, 63 }, { 60, 64, 127 }, { 72, 1, 90 }, { 72, 110, 127 } }) },
        { "overlapping velocities", mapOf({ { 48, 1, 110 }, { 48, 90, 127 }, { 48, 100, 100 } }) },
        { "no layer holds the velocity", mapOf({ { 64, 1, 20 }, { 64, 30, 40 }, { 64, 120, 127 } }) },
        { "outside the keys", mapOf({ { 0, 1, 127 }, { 127, 1, 127 } }) },
        { "1024 samples", thousandLayers() },
    };
    for (const auto& c : cases)
        for (int spread : { 0, 1, 2 })
        {
            // A new table for each case, so nothing kept from an earlier map can hide a wrong
            // pick.
            qzui::ZonePicks picks;
            expectSameAsSearch(picks, *c.map, 1, spread, c.what);
        }
}

TEST(ZonePicks, ANewMapOrSpreadIsPickedAfresh)
{
    // One table serves the whole test, so each call has to notice what changed since the last.
    qzui::ZonePicks picks;
    auto map = mapOf({ { 40, 1, 127 }, { 80, 1, 127 } });
    expectSameAsSearch(picks, *map, 1, 1, "first map");
    expectSameAsSearch(picks, *map, 1, 0, "other spread");
    expectSameAsSearch(picks, *map, 1, 2, "other spread");

    // A map made at the address of a freed one: only the change count tells them apart.
    auto replacement = mapOf({ { 60, 1, 127 } });
    *map = *replacement;
    // Address and spread are the same as in the call before; only the count goes from 1 to 2.
    expectSameAsSearch(picks, *map, 2, 2, "map replaced in place");

    map->samples.clear();
    const auto& none = picks.lookup(map.get(), 3, 2);
    for (const auto* s : none)
        EXPECT_EQ(s, nullptr);
    // No map at all gives the same result as a map without samples: a null pick for every key.
    for (const auto* s : picks.lookup(nullptr, 4, 1))
        EXPECT_EQ(s, nullptr);
}
