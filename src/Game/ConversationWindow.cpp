/*
 * Shows a conversation in two paged text windows. The output window pages through the partner's
 * lines and plays a voice for each output, and the input window lists the answers with the
 * selected one highlighted. SetConversation and Advance rebuild both windows through Refresh,
 * which fills each ConversationTextWindow's line list and records the page where each later
 * output's voice starts and the lines each answer covers. Each frame, HandleInput turns released
 * actions into EnterPressed calls and selection moves, Advance waits on m_bVoiceDone before
 * showing the answers or carrying out a taken one, and Draw paints both windows. m_bVoiceDone is
 * cleared when a stream opens and set again by CloseVoice or by the stream's end callback.
 */
#include "Game/ConversationWindow.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>

#include "Actors/GameActor.h"
#include "Core/AssetManager.h"
#include "Core/DataBuffer.h"
#include "Display/Display.h"
#include "Display/Font2D.h"
#include "Display/TextMaster.h"
#include "Display/Texture.h"
#include "Game/Conversation.h"
#include "Game/ConversationManager.h"
#include "Game/HUD.h"
#include "Input/InputManager.h"
#include "Level/GameTimer.h"
#include "Sound/Sound.h"

namespace {

// Input action names, looked up as button actions by CConversationInput::WasReleased.
const char* const ACTION_ENTER = "Cell_Enter";
const char* const ACTION_UP = "Cell_Up";
const char* const ACTION_DOWN = "Cell_Down";

// The virtual screen the sprite scales are given in.
const float VIRTUAL_WIDTH = 640.0f;
const float VIRTUAL_HEIGHT = 480.0f;
// The background holds its lines and one more above and below.
const float FRAME_LINES = 2.0f;
const float MARK_INSET = 1.5f;
const float COLOUR_FACTOR = 1.0f / 255.0f;
// An answer after the first starts after this blank line.
const char* const BLANK_LINE = " ";

// Positions are fractions of the screen, and scales are in the 640 by 480 virtual units that
// LowerRight divides by.
const D3DXVECTOR2 OUTPUT_POSITION(0.1f, 0.05f);
const D3DXVECTOR2 OUTPUT_SCALE(16.0f, 2.0f);
const uint32_t OUTPUT_SLOTS = 3;
const D3DXVECTOR2 INPUT_POSITION(0.0f, 0.68f);
const D3DXVECTOR2 INPUT_SCALE(15.0f, 4.7f);
const uint32_t INPUT_SLOTS = 6;

// The slots' font; null before there is a device to make it on.
const CFont2D* SlotFont()
{
    if (g_Display.GetD3DDevice() == nullptr)
        return nullptr;
    return g_TextMaster.GetFont(g_FontVerdana13);
}

uint32_t ColourByte(float component)
{
    // Rounds to the nearest byte after clamping, so 0.5 gives 128 and 1.2 gives 255.
    return static_cast<uint32_t>(std::clamp(component, 0.0f, 1.0f) * 255.0f + 0.5f);
}

D3DCOLOR PackColour(const float rgba[4])
{
    // Packs the r, g, b, a floats into a D3DCOLOR in a r g b byte order.
    return (ColourByte(rgba[3]) << 24) | (ColourByte(rgba[0]) << 16) | (ColourByte(rgba[1]) << 8) |
           ColourByte(rgba[2]);
}

// "a r g b", each 0..255, as floats r, g, b, a.
void ReadColour(CDataBuffer& reader, float rgba[4])
{
    // Alpha comes first in the file but goes last in the array, so "255 128 0 0" gives r 0.502, g
    // 0, b 0, a 1.
    const float alpha = static_cast<float>(reader.GetInt()) * COLOUR_FACTOR;
    for (int i = 0; i < 3; ++i)
        rgba[i] = static_cast<float>(reader.GetInt()) * COLOUR_FACTOR;
    rgba[3] = alpha;
}

uint32_t ReadPackedColour(CDataBuffer& reader)
{
    uint32_t packed = 0;
    for (int i = 0; i < 4; ++i)
        packed = (packed << 8) | (reader.GetInt() & 0xFFu);
    return packed;
}

const CTexture* ReadTexture(CDataBuffer& reader)
{
    std::string name = reader.GetString();
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    // The pointer starts null, so the window keeps a null texture unless GetAsset sets it; Layout
    // and Draw both allow for that.
    CTexture* texture = nullptr;
    g_AssetManager.GetAsset(name, texture, true);
    return texture;
}

IDirect3DTexture8* DeviceTexture(const CTexture* texture)
{
    return texture != nullptr ? texture->GetTexture() : nullptr;
}

// Called from the sound update on the game's thread.
signed char VoiceEnded(FSOUND_STREAM* stream, void*, int, void* userData)
{
    // userData is the window that PlayVoice passed as `this`.
    auto* window = static_cast<CConversationWindow*>(userData);
    // The end of a voice already replaced says nothing of the current one.
    if (stream == window->m_pVoice)
        window->m_bVoiceDone = 1;
    return 1;
}

// The input that Released falls back on while no test input is set.
const CConversationInput g_GameInput;

} // namespace

bool CConversationInput::WasReleased(const char* action) const
{
    return g_InputManager.WasReleased(g_InputManager.FindAction(action, CInputManager::BUTTON_ACTION));
}

ConversationTextWindow::ConversationTextWindow(uint32_t slots, float x, float y, float scaleX, float scaleY)
    : m_uSlots(slots), m_vScale(scaleX, scaleY), m_vPosition(x, y), m_SlotTexts(slots)
{
    // Every slot starts empty and white at the window's corner, and Layout later moves each one
    // onto its line.
    for (CText& text : m_SlotTexts)
        text.Setup("", x, y, 0xFFFFFFFF, &g_FontVerdana13, true);
}

void ConversationTextWindow::Measure()
{
    const CFont2D* font = SlotFont();
    if (font == nullptr)
        return;
    // The size of "A" stands for every character's width and every line's height.
    const float width = font->GetTextWidth("A");
    const float height = font->GetTextHeight("A");
    // A font that is not ready measures 0; the last sizes stand.
    if (width <= 0.0f || height <= 0.0f)
        return;
    m_fCharWidth = width;
    m_fLineHeight = height;
}

D3DXVECTOR2 ConversationTextWindow::LowerRight() const
{
    if (m_pTexture == nullptr)
        return m_vPosition;
    // Texture pixels times scale over the virtual size give a screen fraction, so a 32 pixel wide
    // texture at scale 16 spans 32 * 16 / 640 = 0.8 of the screen.
    return D3DXVECTOR2(m_vPosition.x + m_pTexture->GetWidth() * m_vScale.x / VIRTUAL_WIDTH,
                       m_vPosition.y + m_pTexture->GetHeight() * m_vScale.y / VIRTUAL_HEIGHT);
}

void ConversationTextWindow::Layout()
{
    Measure();
    const float w = m_fCharWidth;
    const float h = m_fLineHeight;
    if (m_pTexture != nullptr && m_pTexture->GetHeight() > 0)
        m_vScale.y = (static_cast<float>(m_uSlots) + FRAME_LINES) * h * VIRTUAL_HEIGHT / m_pTexture->GetHeight();
    for (uint32_t i = 0; i < m_uSlots; ++i)
        m_SlotTexts[i].SetPosition(m_vPosition.x + 0.5f * w, m_vPosition.y + (static_cast<float>(i) + 0.5f) * h);
    if (m_pMoreTexture != nullptr && m_pMoreTexture->GetWidth() > 0 && m_pMoreTexture->GetHeight() > 0) {
        // The mark is scaled to one character by one line.
        m_vMoreScale = D3DXVECTOR2(w * VIRTUAL_WIDTH / m_pMoreTexture->GetWidth(),
                                   h * VIRTUAL_HEIGHT / m_pMoreTexture->GetHeight());
        // Needs LowerRight, so it uses the scale just worked out above.
        m_vMorePosition = LowerRight() - D3DXVECTOR2(MARK_INSET * w, MARK_INSET * h);
    }
    // A count of 0 selects nothing, so every slot takes the text colour that may just have been
    // read.
    Highlight(0, 0);
}

void ConversationTextWindow::SplitIntoLines(const char* text)
{
    const float startWidth = m_vPosition.x + 0.5f * m_fCharWidth;
    // Wrapping width is the background's width less the half-character indent.
    const float maxWidth = std::fabs(LowerRight().x - m_vPosition.x) - 0.5f * m_fCharWidth;
    // Only the lines added by this call get their leading newline stripped.
    const size_t first = m_Lines.size();
    SplitTextIntoLines(text, SlotFont(), startWidth, maxWidth, m_Lines);
    // A line after a newline in the text begins with it; in a slot of its
    // own the newline would only push it onto the next slot.
    for (size_t i = first; i < m_Lines.size(); ++i) {
        if (!m_Lines[i].empty() && m_Lines[i][0] == '\n')
            m_Lines[i].erase(0, 1);
    }
}

void ConversationTextWindow::SetText(const char* text)
{
    m_Lines.clear();
    // The font may have been made again since (a device reset).
    Layout();
    SplitIntoLines(text);
    m_uLinesShown = 0;
    m_bComplete = 0;
    // Clearing the slots stops a shorter text from leaving old lines behind in the lower slots.
    for (CText& slot : m_SlotTexts)
        slot.SetString("");
    ShowNextPage();
}

uint32_t ConversationTextWindow::AppendText(const char* text, bool newPage)
{
    // Pads with blank lines until the count is a whole number of pages; with 3 slots and 4 lines,
    // two blanks make 6. The slot check avoids a modulo by zero.
    while (newPage && m_uSlots > 0 && m_Lines.size() % m_uSlots != 0)
        m_Lines.emplace_back(BLANK_LINE);
    const uint32_t start = GetLineCount();
    SplitIntoLines(text);
    // m_uLinesShown is left alone, so the lines added here wait for the next ShowNextPage, and the
    // more mark returns.
    m_bComplete = 0;
    return start;
}

uint32_t ConversationTextWindow::PageOf(uint32_t line) const
{
    if (m_uSlots == 0 || m_Lines.empty())
        return 0;
    return std::min(line, GetLineCount() - 1) / m_uSlots;
}

uint32_t ConversationTextWindow::ShowNextPage()
{
    const uint32_t count = GetLineCount();
    if (m_uLinesShown < count) {
        const uint32_t first = m_uLinesShown;
        for (uint32_t i = 0; i < m_uSlots; ++i)
            m_SlotTexts[i].SetString(first + i < count ? m_Lines[first + i].c_str() : "");
        m_uLinesShown = std::min(count, first + m_uSlots);
    }
    if (m_uLinesShown >= count)
        m_bComplete = 1;
    // With 3 slots and 7 lines, successive calls return 0, 1 and then 2, and the third call sets
    // complete with two empty slots.
    return m_uLinesShown > 0 ? PageOf(m_uLinesShown - 1) : 0;
}

void ConversationTextWindow::ShowPreviousPageAgain()
{
    // Steps back one page's worth of lines, so the call below shows those lines again.
    m_uLinesShown = m_uLinesShown > m_uSlots ? m_uLinesShown - m_uSlots : 0;
    ShowNextPage();
}

void ConversationTextWindow::Highlight(uint32_t first, uint32_t count)
{
    const D3DCOLOR text = PackColour(m_TextColour);
    const D3DCOLOR selection = PackColour(m_SelectionColour);
    // The page on screen is the one holding the last line shown.
    const uint32_t pageStart = m_uLinesShown > 0 ? PageOf(m_uLinesShown - 1) * m_uSlots : 0;
    for (uint32_t i = 0; i < m_uSlots; ++i) {
        const uint32_t line = pageStart + i;
        // Written as a difference so that first + count cannot overflow.
        const bool selected = line >= first && line - first < count;
        CText& slot = m_SlotTexts[i];
        // Setup runs again with the same string and position; only the colour changes.
        slot.Setup(slot.GetString(), slot.GetX(), slot.GetY(), selected ? selection : text, &g_FontVerdana13,
                   true);
    }
}

void ConversationTextWindow::Draw() const
{
    if (m_bShown == 0)
        return;
    if (m_pTexture != nullptr)
        DrawSprite(DeviceTexture(m_pTexture), m_vPosition, m_vScale, nullptr, 0.0f, nullptr, PackColour(m_Colour));
    // The more mark shows only while lines remain unshown.
    if (m_bComplete == 0 && m_pMoreTexture != nullptr)
        DrawSprite(DeviceTexture(m_pMoreTexture), m_vMorePosition, m_vMoreScale, nullptr, 0.0f, nullptr,
                   m_MoreColour);
    for (const CText& slot : m_SlotTexts)
        slot.Draw();
}

CConversationWindow::CConversationWindow()
    : m_OutputWindow(OUTPUT_SLOTS, OUTPUT_POSITION.x, OUTPUT_POSITION.y, OUTPUT_SCALE.x, OUTPUT_SCALE.y),
      m_InputWindow(INPUT_SLOTS, INPUT_POSITION.x, INPUT_POSITION.y, INPUT_SCALE.x, INPUT_SCALE.y)
{
}

void CConversationWindow::SetInput(const CConversationInput* input)
{
    m_pInput = input;
}

bool CConversationWindow::Released(const char* action) const
{
    // A set input takes the place of the game's.
    return (m_pInput != nullptr ? *m_pInput : g_GameInput).WasReleased(action);
}

void CConversationWindow::ReadInterface(CDataBuffer& reader)
{
    // Blocks may come in any order and may repeat; the first other word ends the interface.
    for (;;) {
        if (reader.Match("OutputWindow"))
            ReadWindow(reader, m_OutputWindow);
        else if (reader.Match("InputWindow"))
            ReadWindow(reader, m_InputWindow);
        else
            return;
    }
}

void CConversationWindow::ReadWindow(CDataBuffer& reader, ConversationTextWindow& window)
{
    // Stops at the end of the buffer or at the first word it does not know.
    while (!reader.IsEndOfBuffer()) {
        if (reader.Match("Texture"))
            window.m_pTexture = ReadTexture(reader);
        else if (reader.Match("MoreTextTexture"))
            window.m_pMoreTexture = ReadTexture(reader);
        else if (reader.Match("Color"))
            ReadColour(reader, window.m_Colour);
        else if (reader.Match("TextColor"))
            ReadColour(reader, window.m_TextColour);
        else if (reader.Match("TextSelectionColor"))
            ReadColour(reader, window.m_SelectionColour);
        else if (reader.Match("MoreTextColor"))
            window.m_MoreColour = ReadPackedColour(reader);
        else if (reader.Match("Position"))
            window.m_vPosition = reader.GetVector2();
        else if (reader.Match("Scale"))
            window.m_vScale = reader.GetVector2();
        else
            break;
    }
    // Layout works out the scale's y again whenever the background has a height, so a read "Scale"
    // y only holds without a texture.
    window.Layout();
}

void CConversationWindow::StartConversation(const char* fileName, bool endPrevious)
{
    SetConversation(g_ConversationManager.GetConversation(fileName, g_GameTimer.GetTimeOfDay()), endPrevious);
}

void CConversationWindow::SetConversation(CConversation* conversation, bool endPrevious)
{
    // The shown conversation's state changes only when `endPrevious` is set.
    if (m_pConversation != nullptr && endPrevious)
        m_pConversation->ApplyChangeState();
    m_pConversation = conversation;
    m_uSelected = 0;
    const bool hasOutputs = conversation != nullptr && conversation->GetOutputCount() > 0;
    const bool hasInputs = conversation != nullptr && conversation->GetInputCount() > 0;
    // Outputs come first, and the answers wait until they are read; with no outputs the answers
    // show at once.
    m_OutputWindow.m_bShown = hasOutputs ? 1 : 0;
    m_InputWindow.m_bShown = !hasOutputs && hasInputs ? 1 : 0;
    m_bOpen = hasOutputs || hasInputs ? 1 : 0;
    m_bActive = m_bOpen;
    // Any voice still playing belongs to the conversation being left.
    CloseVoice();
    // Both flags start read; RefreshOutputs clears the output flag if there is text to wait on.
    m_bOutputRead = 1;
    m_bInputRead = 1;
    Refresh();
}

bool CConversationWindow::HasInputs() const
{
    return m_pConversation != nullptr && m_pConversation->GetInputCount() > 0;
}

void CConversationWindow::Refresh()
{
    m_PendingVoices.clear();
    m_AnswerRanges.clear();
    m_InputWindow.Highlight(0, 0);
    // The new branch may have fewer answers than the last one.
    m_uSelected = 0;
    if (m_pConversation == nullptr)
        return;
    RefreshOutputs();
    RefreshInputs();
}

void CConversationWindow::RefreshOutputs()
{
    const uint32_t outputs = m_pConversation->GetOutputCount();
    if (outputs == 0)
        return;
    m_OutputWindow.SetText(m_pConversation->GetOutputText(0));
    for (uint32_t i = 1; i < outputs; ++i) {
        const uint32_t start = m_OutputWindow.AppendText(m_pConversation->GetOutputText(i), true);
        m_PendingVoices.push_back({m_OutputWindow.PageOf(start), i});
    }
    if (outputs > 1)
        m_OutputWindow.ShowPreviousPageAgain();
    const StringTableEntry* entry = nullptr;
    m_pConversation->GetOutputText(0, &entry);
    // An output without a sound entry plays nothing, which leaves m_bVoiceDone set so that Advance
    // marks it read on the next frame.
    PlayVoice(entry != nullptr ? entry->m_Sound.c_str() : "");
    // Advance shows the answers only after this voice ends.
    m_bOutputRead = 0;
}

void CConversationWindow::RefreshInputs()
{
    const uint32_t inputs = m_pConversation->GetInputCount();
    if (inputs == 0)
        return;
    m_InputWindow.SetText(m_pConversation->GetInputText(0));
    // The first answer covers every line that SetText produced.
    m_AnswerRanges.push_back({0, m_InputWindow.GetLineCount()});
    for (uint32_t i = 1; i < inputs; ++i) {
        // Answers run on across pages without padding, each after a blank separator.
        m_InputWindow.AppendText(BLANK_LINE, false);
        const uint32_t start = m_InputWindow.AppendText(m_pConversation->GetInputText(i), false);
        // Each range counts from the answer's own first line, after its separator, to the current
        // end.
        m_AnswerRanges.push_back({start, m_InputWindow.GetLineCount() - start});
    }
    if (inputs > 1)
        m_InputWindow.ShowPreviousPageAgain();
    HighlightSelection();
}

void CConversationWindow::HighlightSelection()
{
    // Clears the highlight when no range exists for the selection.
    if (m_uSelected >= m_AnswerRanges.size()) {
        m_InputWindow.Highlight(0, 0);
        return;
    }
    const AnswerRange& range = m_AnswerRanges[m_uSelected];
    m_InputWindow.Highlight(range.m_uFirst, range.m_uCount);
}

void CConversationWindow::HandleInput()
{
    // Does nothing while inactive or with no conversation.
    if (m_bActive == 0 || m_pConversation == nullptr)
        return;
    if (Released(ACTION_ENTER))
        EnterPressed();
    // Entering may have ended the conversation.
    const uint32_t answers = m_pConversation != nullptr ? m_pConversation->GetInputCount() : 0;
    if (answers == 0)
        return;
    if (Released(ACTION_UP)) {
        // Up wraps from the first answer, or from a selection past the end, to the last; with 3
        // answers, 0 goes to 2.
        m_uSelected = m_uSelected == 0 || m_uSelected >= answers ? answers - 1 : m_uSelected - 1;
        HighlightSelection();
    } else if (Released(ACTION_DOWN)) {
        // Down wraps from the last answer back to 0.
        m_uSelected = m_uSelected + 1 >= answers ? 0 : m_uSelected + 1;
        HighlightSelection();
    }
}

// A line's voice never holds its page: a player who has read the line pages
// on with one press, which cuts the voice as it goes. Only the answers keep
// the press that merely cuts the voice, so that no answer is taken by
// a player who only wanted the guide to stop talking.
void CConversationWindow::EnterPressed()
{
    // Reading means the partner's lines are up and the answers are not yet shown.
    const bool reading = m_OutputWindow.m_bShown != 0 && m_InputWindow.m_bShown == 0;
    if (m_bVoiceDone == 0) {
        CloseVoice();
        if (!reading)
            return;
    }
    if (reading) {
        // A press on the last page closes the conversation, even while a voice plays.
        if (m_OutputWindow.m_bComplete != 0) {
            m_OutputWindow.m_bShown = 0;
            m_bActive = 0;
            EndConversation();
            return;
        }
        PageOutput();
        return;
    }
    if (m_InputWindow.m_bShown != 0) {
        // Taken already: Advance carries it out once its voice is done.
        if (m_bInputRead == 0)
            return;
        // Plays the selected answer's voice; Advance calls ChooseInput once the voice ends.
        const StringTableEntry* entry = nullptr;
        m_pConversation->GetInputText(m_uSelected, &entry);
        PlayVoice(entry != nullptr ? entry->m_Sound.c_str() : "");
        m_bInputRead = 0;
        // Draw skips a closed window, so both windows vanish while the answer is spoken.
        m_bOpen = 0;
        return;
    }
    // Neither window is shown: the press only deactivates.
    m_bActive = 0;
}

void CConversationWindow::PageOutput()
{
    const uint32_t page = m_OutputWindow.ShowNextPage();
    // Only the front needs checking, since voices are queued in page order.
    if (!m_PendingVoices.empty() && m_PendingVoices.front().m_uPage == page) {
        const StringTableEntry* entry = nullptr;
        m_pConversation->GetOutputText(m_PendingVoices.front().m_uOutput, &entry);
        PlayVoice(entry != nullptr ? entry->m_Sound.c_str() : "");
        m_bOutputRead = 0;
        m_PendingVoices.pop_front();
    }
    // Once the last page is up, the answers appear right away, without waiting for its voice.
    if (m_OutputWindow.m_bComplete != 0 && HasInputs())
        m_InputWindow.m_bShown = 1;
}

void CConversationWindow::Advance()
{
    if (m_pConversation == nullptr) {
        m_bActive = 0;
        return;
    }
    if (m_bActive == 0)
        return;
    const CGameActor* player = g_HUD.GetPlayer();
    const bool inCar = player != nullptr && player->m_pCar != nullptr;
    // Hides the needles while answers are listed and the player is in a car.
    g_HUD.m_bShowNeedles = m_InputWindow.m_bShown != 0 && inCar ? 0 : 1;
    // Once the output voice has ended, the answers are shown if every page has been seen.
    if (m_OutputWindow.m_bShown != 0 && m_bOutputRead == 0 && m_bVoiceDone != 0) {
        if (m_OutputWindow.m_bComplete != 0 && HasInputs())
            m_InputWindow.m_bShown = 1;
        m_bOutputRead = 1;
    }
    // Waits for a taken answer whose voice is still playing.
    if (m_InputWindow.m_bShown == 0 || m_bInputRead != 0 || m_bVoiceDone == 0)
        return;
    m_bInputRead = 1;
    // Reopens the window that EnterPressed closed while the answer was spoken.
    m_bOpen = 1;
    m_pConversation->ChooseInput(m_uSelected);
    // The chosen branch has new lines, so they are read first.
    if (m_pConversation->GetOutputCount() > 0) {
        m_InputWindow.m_bShown = 0;
        m_OutputWindow.m_bShown = 1;
        Refresh();
    } else if (!HasInputs()) {
        m_InputWindow.m_bShown = 0;
        m_OutputWindow.m_bShown = 0;
        m_bActive = 0;
        EndConversation();
    } else {
        // A branch with only answers lists them again in the input window.
        Refresh();
    }
}

void CConversationWindow::EndConversation()
{
    CloseVoice();
    if (m_pConversation != nullptr)
        m_pConversation->ApplyChangeState();
    // After this, HandleInput, Advance and Draw return early until a conversation is set.
    m_pConversation = nullptr;
    g_HUD.m_bShowNeedles = 1;
}

void CConversationWindow::Draw()
{
    // Draws nothing while an answer's voice plays or once the conversation is over.
    if (m_bOpen == 0 || m_bActive == 0 || m_pConversation == nullptr)
        return;
    m_OutputWindow.Draw();
    m_InputWindow.Draw();
}

void CConversationWindow::PlayVoice(const char* fileName)
{
    // At most one voice plays, since a new one always cuts the last.
    CloseVoice();
    if (fileName == nullptr || fileName[0] == '\0')
        return;
    // The window is passed as the stream's user data for VoiceEnded to check.
    m_pVoice = g_Sound.PlayStream(fileName, VoiceEnded, this);
    // A stream that fails to open leaves the voice counted as done, so nothing waits on it.
    if (m_pVoice != nullptr)
        m_bVoiceDone = 0;
}

void CConversationWindow::CloseVoice()
{
    if (m_pVoice != nullptr)
        g_Sound.CloseStream(m_pVoice);
    m_pVoice = nullptr;
    // Marks the voice done so no flag waits on a stream that was cut.
    m_bVoiceDone = 1;
}
