// SPDX-License-Identifier: GPL-3.0-or-later
#include "classes.h"

#include "application.h"

using namespace Qt::StringLiterals;

void HandleHandlerException(std::exception_ptr failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const EHalt&) {
        // Inside the loop the end is under way already; before it, the main block unwinds.
        if (!Application || !Application->Running())
            throw;
    } catch (const Exception& e) {
        if (Application)
            Application->ShowException(e.Message());
    } catch (const std::exception& e) {
        if (Application)
            Application->ShowException(QString::fromLocal8Bit(e.what()));
    } catch (...) {
        if (Application)
            Application->ShowException(u"An unknown failure occurred."_s);
    }
}
