// velk_lv2ttl: mends the LV2 bundle's description of the plug-in (dsp.ttl) that the framework writes.
//
// - The framework describes a stepped parameter with its plain range (lv2:minimum / lv2:maximum, as the
//   plug-in reads and writes the values it exchanges with a host) but gives its scale points as
//   normalised values in 0..1, so a host offering the points would send values the plug-in reads as
//   something else. Every stepped parameter of the instrument (choices, counts, switches) steps by one
//   through its range, so the n-th point is the minimum plus n. A parameter whose points do not count
//   its range that way fails the build rather than pass a description a host would misread.
// - The bundle's presets recall a factory program through a state property of the plug-in's own that
//   nothing defines: it is defined here. The plug-in carries a maintainer and a release, which belong
//   to a project: it is said to be one.
//
// Usage: velk_lv2ttl <dsp.ttl>   (rewritten in place, through a temporary file beside it; a second run
// changes nothing)

#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace
{
bool startsWith (const std::string& s, const std::string& prefix) { return s.compare (0, prefix.size(), prefix) == 0; }

std::string trimmed (const std::string& s)
{
    const auto first = s.find_first_not_of (" \t");
    if (first == std::string::npos)
        return {};
    const auto last = s.find_last_not_of (" \t");
    return s.substr (first, last - first + 1);
}

// The number after `key` on a line such as "lv2:minimum -24 ;"; false when there is none.
bool numberAfter (const std::string& line, const std::string& key, double& value)
{
    const auto text = trimmed (line);
    if (! startsWith (text, key))
        return false;
    std::istringstream in (text.substr (key.size()));
    in.imbue (std::locale::classic());
    return static_cast<bool> (in >> value) && std::isfinite (value);
}

// One subject of the file: its lines, and where its scale points' values sit.
struct Subject
{
    std::string name;
    std::vector<std::string> lines;
    std::vector<size_t> valueLines;
    bool hasMinimum = false, hasMaximum = false;
    double minimum = 0.0, maximum = 0.0;
};

bool fix (Subject& s, std::string& error)
{
    if (s.valueLines.empty())
        return true;
    const bool integral = s.hasMinimum && s.hasMaximum && std::floor (s.minimum) == s.minimum
                          && std::floor (s.maximum) == s.maximum && s.maximum > s.minimum;
    if (! integral || (double) s.valueLines.size() != s.maximum - s.minimum + 1.0)
    {
        error = s.name + ": " + std::to_string (s.valueLines.size()) + " scale points do not step by one through its range";
        return false;
    }
    for (size_t n = 0; n < s.valueLines.size(); ++n)
    {
        auto& line = s.lines[s.valueLines[n]];
        const auto indent = line.substr (0, line.find_first_not_of (" \t"));
        line = indent + "rdf:value " + std::to_string ((long long) s.minimum + (long long) n) + " ;";
    }
    return true;
}
// The plug-in itself: the subject named by its URI that carries its name.
bool isPlugin (const Subject& s)
{
    if (! startsWith (s.name, "<"))
        return false;
    for (const auto& line : s.lines)
        if (startsWith (trimmed (line), "doap:name "))
            return true;
    return false;
}

bool saysProject (const Subject& s)
{
    for (const auto& line : s.lines)
        if (trimmed (line) == "a doap:Project ;")
            return true;
    return false;
}
} // namespace

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::cerr << "usage: velk_lv2ttl <dsp.ttl>\n";
        return 2;
    }
    const std::string path = argv[1];

    std::vector<Subject> subjects (1);
    {
        std::ifstream in (path, std::ios::binary);
        if (! in)
        {
            std::cerr << "velk_lv2ttl: cannot read " << path << "\n";
            return 1;
        }
        for (std::string line; std::getline (in, line);)
        {
            // A subject starts at the left margin; its statements are indented below it.
            if (! line.empty() && line[0] != '\t' && line[0] != ' ' && line[0] != '@')
            {
                subjects.emplace_back();
                subjects.back().name = trimmed (line);
            }
            auto& s = subjects.back();
            double v = 0.0;
            if (numberAfter (line, "lv2:minimum", v))
            {
                s.hasMinimum = true;
                s.minimum = v;
            }
            else if (numberAfter (line, "lv2:maximum", v))
            {
                s.hasMaximum = true;
                s.maximum = v;
            }
            else if (startsWith (trimmed (line), "rdf:value"))
            {
                s.valueLines.push_back (s.lines.size());
            }
            s.lines.push_back (line);
        }
    }

    std::string text;
    bool programDefined = false, pluginFound = false;
    for (auto& s : subjects)
    {
        std::string error;
        if (! fix (s, error))
        {
            std::cerr << "velk_lv2ttl: " << path << ": " << error << "\n";
            return 1;
        }
        programDefined = programDefined || s.name == "plug:Program";
        if (isPlugin (s))
        {
            pluginFound = true;
            if (! saysProject (s))
                s.lines.insert (s.lines.begin() + 1, "\ta doap:Project ;");
        }
        for (const auto& line : s.lines)
            text += line + "\n";
    }
    if (! pluginFound)
    {
        std::cerr << "velk_lv2ttl: " << path << ": no plug-in described\n";
        return 1;
    }
    if (! programDefined)
        text += "\nplug:Program\n"
                "\ta rdf:Property ;\n"
                "\trdfs:label \"Program\" ;\n"
                "\trdfs:comment \"The factory program a preset of the bundle recalls.\" ;\n"
                "\trdfs:range xsd:int .\n\n";

    const std::string temporary = path + ".part";
    {
        std::ofstream out (temporary, std::ios::binary | std::ios::trunc);
        out << text;
        out.flush();
        if (! out)
        {
            std::cerr << "velk_lv2ttl: cannot write " << temporary << "\n";
            std::remove (temporary.c_str());
            return 1;
        }
    }
    if (std::rename (temporary.c_str(), path.c_str()) != 0)
    {
        std::cerr << "velk_lv2ttl: cannot replace " << path << "\n";
        std::remove (temporary.c_str());
        return 1;
    }
    return 0;
}
