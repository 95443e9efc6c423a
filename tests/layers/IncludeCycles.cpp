/*
 * Finds the groups of files that include one another and spells out one shortest cycle for each.
 * includeCycles() builds a graph with a node for each file and an edge for each include that
 * resolves inside the tree; cyclicGroups() picks out the groups and shortestCycle() searches each
 * one breadth first. The edges are pointers to the tree's own include lines, so the tree must stay
 * alive during the search, while the result holds only strings.
 */
#include "IncludeCycles.h"

#include <algorithm>
#include <deque>
#include <functional>
#include <map>
#include <set>

namespace {

using Graph = std::map<std::string, std::vector<const IncludeLine*>>;

// Tarjan's strongly connected components; only groups that hold a cycle are kept.
std::vector<std::vector<std::string>> cyclicGroups(const Graph& graph) {
    std::map<std::string, int> index, low;
    std::set<std::string> onStack;
    std::vector<std::string> stack;
    std::vector<std::vector<std::string>> groups;
    int next = 0;
    std::function<void(const std::string&)> visit = [&](const std::string& v) {
        index[v] = low[v] = next++;
        stack.push_back(v);
        onStack.insert(v);
        // A file alone in its group is a cycle only if it includes itself.
        bool selfLoop = false;
        for (const IncludeLine* inc : graph.at(v)) {
            const std::string& w = inc->target;
            if (w == v) selfLoop = true;
            if (!index.count(w)) {
                visit(w);
                low[v] = std::min(low[v], low[w]);
            } else if (onStack.count(w)) {
                // A visited file that has left the stack belongs to a finished group and must not
                // lower v.
                low[v] = std::min(low[v], index[w]);
            }
        }
        if (low[v] != index[v]) return;
        std::vector<std::string> group;
        std::string w;
        // For A -> B -> C -> A the indexes are 0, 1 and 2, and all three lows become 0. Only A has
        // low equal to index, so it pops C, B and A as one group.
        do {
            w = stack.back();
            stack.pop_back();
            onStack.erase(w);
            group.push_back(w);
        } while (w != v);
        if (group.size() > 1 || selfLoop) {
            std::sort(group.begin(), group.end());
            groups.push_back(group);
        }
    };
    for (const auto& entry : graph)
        if (!index.count(entry.first)) visit(entry.first);
    std::sort(groups.begin(), groups.end());
    return groups;
}

// The shortest way from the group's first file back to it, staying inside the group.
std::string shortestCycle(const Graph& graph, const std::vector<std::string>& group) {
    const std::set<std::string> members(group.begin(), group.end());
    const std::string& start = group.front();
    std::map<std::string, std::pair<std::string, int>> cameFrom;  // file -> (from, line)
    std::deque<std::string> queue{start};
    while (!queue.empty()) {
        const std::string v = queue.front();
        queue.pop_front();
        for (const IncludeLine* inc : graph.at(v)) {
            const std::string& w = inc->target;
            if (!members.count(w) || cameFrom.count(w)) continue;
            cameFrom[w] = {v, inc->line};
            // The start is not marked beforehand, so the include that leads back to it is recorded
            // and closes the cycle.
            if (w == start) {
                queue.clear();
                break;
            }
            queue.push_back(w);
        }
    }
    std::vector<std::string> steps;
    std::string at = start;
    // The walk back begins and ends at start, so the test has to come after the first step.
    do {
        const auto& [from, line] = cameFrom.at(at);
        steps.push_back(from + ":" + std::to_string(line));
        at = from;
    } while (at != start);
    std::reverse(steps.begin(), steps.end());
    std::string path;
    for (const std::string& step : steps) path += step + " -> ";
    return path + start;
}

}  // namespace

std::string IncludeCycle::str() const {
    std::string text = "include cycle: " + path;
    if (files.size() > 2) {
        text += " (files in the cycle group:";
        for (const std::string& file : files) text += " " + file;
        text += ")";
    }
    return text;
}

namespace layers {

std::vector<IncludeCycle> includeCycles(const SourceTree& tree) {
    Graph graph;
    for (const auto& [name, file] : tree.files()) {
        // Creates the node even for a file without includes; the searches look files up with at(),
        // which throws for a missing one.
        std::vector<const IncludeLine*>& edges = graph[name];
        for (const IncludeLine& inc : file.includes)
            if (!inc.target.empty()) edges.push_back(&inc);
    }
    std::vector<IncludeCycle> cycles;
    for (const std::vector<std::string>& group : cyclicGroups(graph))
        cycles.push_back({group, shortestCycle(graph, group)});
    return cycles;
}

}  // namespace layers
