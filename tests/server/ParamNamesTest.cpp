/*
 * Checks the display texts of parameters by id, first as source texts and then through a loaded Qt
 * translation. Both tests first create the shared application object, on which translators are
 * installed. The translation test builds the definitions tree while its translator is active,
 * removes the translator, and then looks the nodes up by id.
 */
#include "server/paramdefs.h"

#include <QCoreApplication>
#include <QTranslator>

#include <gtest/gtest.h>

#include <map>
#include <string>

using namespace Kesto;
using Kesto::VRPC::ParamTree;

namespace {

QCoreApplication& application()
{
    // Lives as long as the process, as the server's does.
    static int argc = 1;
    // QCoreApplication refers to argc and argv for as long as it exists, so their storage must be
    // static too.
    static char name[] = "paramnames";
    static char* argv[] = {name, nullptr};
    static QCoreApplication* app = new QCoreApplication(argc, argv);
    return *app;
}

std::map<int32_t, const ParamTree*> nodesById(const ParamTree& tree)
{
    // The map points into the tree, which must outlive it. A repeated id keeps only its last
    // child, and children without a readable id share the key -1, so the map's size also tells
    // whether the ids are distinct.
    std::map<int32_t, const ParamTree*> nodes;
    for (const auto& child : tree)
        nodes[VRPC::read_value<int32_t>(child.second, "id", -1)] = &child.second;
    return nodes;
}

TEST(ParamNamesTest, SourceTextsWithoutTranslator)
{
    application();
    const std::pair<int32_t, const char*> cases[] = {
        {1, "Preset"},         {2, "Base"},           {3, "Use Inverting"},
        {12, "Use Inverting"}, {11, "Additional"},    {17, "Fine Detail"},
        {19, "Correction"},    {26, "Amount"},        {27, "Color"},
        {35, "Amount"},        {37, "Angle"},         {42, "Random Seed"},
        {43, "Random Seed"},   {0, ""},               {10, ""},
        {18, ""},              {23, ""},              {28, ""},
        {33, ""},              {38, ""},              {44, ""},
        {45, ""},              {99, ""},              {-1, ""},
    };
    for (const auto& [id, text] : cases)
        EXPECT_EQ(paramDisplayName(id), text) << id;
}

TEST(ParamNamesTest, TranslationsGoThroughTheDisambiguation)
{
    application();
    QTranslator translator;
    ASSERT_TRUE(translator.load(QStringLiteral(VYRO_SERVER_TEST_QM)));
    ASSERT_TRUE(QCoreApplication::installTranslator(&translator));

    const ParamTree tree = buildParamDefinitions();
    // The tree holds finished strings, so the checks below still see the translated names.
    QCoreApplication::removeTranslator(&translator);
    const auto nodes = nodesById(tree);
    ASSERT_EQ(nodes.size(), 44u);

    // Ids 3 and 12 share the source text "Use Inverting" but translate differently, which only
    // works if the lookup passes a disambiguation.
    const std::pair<int32_t, const char*> names[] = {
        {3, "UI-1"},          {12, "UI-2"},        {19, "TAB"},
        {42, "RS"},           {43, ""},            {20, "Helligkeit \xc3\xa4"},
        // Texts the translation leaves out stay in the source language, with or without
        // a disambiguation.
        {13, "Sharp Sigma"},  {11, "Additional"},  {4, "Sharp Sigma"},
    };
    for (const auto& [id, name] : names)
        EXPECT_EQ(nodes.at(id)->get<std::string>("name"), name) << id;
    EXPECT_EQ(nodes.at(43)->get<std::string>("caption"), "RS");
    // rfind with position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(nodes.at(1)->get<std::string>("values").rfind("Own|Kesto Default|", 0), 0u);

    // Removing the translator restores the source texts.
    EXPECT_EQ(paramDisplayName(19), "Correction");
}

} // namespace
