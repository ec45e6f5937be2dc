#pragma once

class TShooter;

// Pictures of the database wizard: every page of its window rendered offscreen as
// "LorvaneDBInit-<page>-<panel>.png", the pages reached as a user reaches them (page 4 after a real
// creation, page 5 after a refused one), each over scratch data and config folders. Throws Exception
// when a page is not reached or a file cannot be written.
void ShootWizardPages(TShooter& Shooter);
