/*
 * Keeps one conversation file per script name in a std::list, whose elements keep their addresses
 * as it grows, so pointers handed out stay valid. LoadFile finds or adds the file, opens it, reads
 * its string table and the conversation for the hour, then closes it. GetConversation loads first,
 * then asks the kept file for the hour's conversation.
 */
#include "Game/ConversationManager.h"

CConversation* CConversationManager::GetConversation(const char* fileName, float hours)
{
    if (!LoadFile(fileName, hours, DEFAULT_STATE))
        return nullptr;
    // LoadFile returned true, so the file is held and FindFile is not null here.
    return FindFile(fileName)->Find(hours);
}

CConversation* CConversationManager::GetConversation(const std::string& fileName, float hours)
{
    return GetConversation(fileName.c_str(), hours);
}

bool CConversationManager::LoadFile(const char* fileName, float hours, const char* state)
{
    if (fileName == nullptr || state == nullptr)
        return false;
    CConversationFile* file = FindFile(fileName);
    const bool created = file == nullptr;
    if (created) {
        m_Files.emplace_back(fileName);
        file = &m_Files.back();
    }
    if (!file->Open()) {
        // A file added for this call is dropped when it cannot be opened, so a bad name leaves no
        // entry; a file already held stays.
        if (created)
            m_Files.pop_back();
        return false;
    }
    file->ReadStringTable();
    const bool added = file->ReadConversation(hours, state);
    file->Close();
    // Only a conversation that ReadConversation reports as newly read is counted.
    if (added)
        ++m_uConversationCount;
    return true;
}

CConversationFile* CConversationManager::FindFile(const std::string& fileName)
{
    for (CConversationFile& file : m_Files) {
        if (IsEqualNoCase(file.GetFileName().c_str(), fileName.c_str()))
            return &file;
    }
    return nullptr;
}
